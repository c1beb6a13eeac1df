/*
 * Maps category numbers to their names and builds and shows the category popup, whose item ids are
 * the category plus one. The two show functions differ in placement and in what the callback
 * receives: the category, or the raw item id.
 */
#include "editor/ProgramCategoryNames.h"

#include "editor/EditorLook.h"

juce::String getCategoryName (int number)
{
    // Any number outside the table, negative numbers included, gives an empty text.
    return juce::isPositiveAndBelow (number, kNumProgramCategories) ? juce::String (ProgramCategoryNames[number])
                                                                    : juce::String();
}

juce::PopupMenu buildCategoryMenu()
{
    juce::PopupMenu menu;
    for (int category = 0; category < kNumProgramCategories; ++category)
        menu.addItem (category + 1, getCategoryName (category));
    return menu;
}

void showCategoryMenu (juce::Component& owner, juce::LookAndFeel& look, std::function<void (int category)> chosen)
{
    auto menu = buildCategoryMenu();
    menu.setLookAndFeel (&look);
    menu.showMenuAsync (EditorLook::menuAtMouse (owner), [chosen] (int itemId) {
        // A dismissed menu returns id 0, which reaches the callback as -1.
        if (chosen)
            chosen (itemId - 1);
    });
}

void showCategoryMenuAt (juce::Component& target, juce::LookAndFeel& look, std::function<void (int itemId)> chosen)
{
    auto menu = buildCategoryMenu();
    menu.setLookAndFeel (&look);
    menu.showMenuAsync (juce::PopupMenu::Options().withTargetComponent (&target), [chosen] (int itemId) {
        if (chosen)
            chosen (itemId);
    });
}
