#pragma once

#include "core/storage/SettingsFile.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <optional>
#include <string>
#include <vector>

extern char** environ;

// A second host process on this test's settings folder, as a second DAW or a
// DAW that runs each plug-in in a process of its own: this test executable
// again, running one test that does the second host's part. That test asks
// secondHostPart() for the part it was given, and skips in an ordinary run.
class SecondHost
{
public:
    static constexpr const char* kFolderVariable = "BRINDLEMARK_SECOND_HOST_FOLDER";
    static constexpr const char* kPartVariable = "BRINDLEMARK_SECOND_HOST_PART";

    SecondHost (const std::string& testName, const std::string& part)
    {
        std::vector<std::string> env;
        for (char** e = environ; *e != nullptr; ++e)
            env.emplace_back (*e);
        env.push_back (std::string (kFolderVariable) + "=" + getSettingsFolder().getFullPathName().toStdString());
        env.push_back (std::string (kPartVariable) + "=" + part);

        const std::string exe = "/proc/self/exe", filter = "--gtest_filter=" + testName;
        std::vector<char*> argv { const_cast<char*> (exe.c_str()), const_cast<char*> (filter.c_str()), nullptr };
        std::vector<char*> envp;
        for (auto& e : env)
            envp.push_back (e.data());
        envp.push_back (nullptr);

        // Its output is shown only when its part fails.
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init (&actions);
        const auto logPath = log.getFile().getFullPathName().toStdString();
        posix_spawn_file_actions_addopen (&actions, 1, logPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        posix_spawn_file_actions_adddup2 (&actions, 1, 2);

        if (posix_spawn (&pid, exe.c_str(), &actions, nullptr, argv.data(), envp.data()) != 0)
            pid = -1;
        posix_spawn_file_actions_destroy (&actions);
    }

    ~SecondHost() { finish(); }

    // True when the second host's test ran and passed.
    bool finish()
    {
        if (pid > 0)
        {
            int status = 0;
            waitpid (pid, &status, 0);
            passed = WIFEXITED (status) && WEXITSTATUS (status) == 0;
            pid = -1;
            if (! passed)
                ADD_FAILURE() << "The second host's part failed:\n" << log.getFile().loadFileAsString();
        }
        return passed;
    }

private:
    juce::TemporaryFile log { ".log" };
    pid_t pid = -1;
    bool passed = false;
};

// In the second host's test: its part, with the settings folder pointed at
// the first host's; nothing in an ordinary run.
inline std::optional<std::string> secondHostPart()
{
    const char* folder = std::getenv (SecondHost::kFolderVariable);
    const char* part = std::getenv (SecondHost::kPartVariable);
    if (folder == nullptr || part == nullptr)
        return std::nullopt;

    setSettingsFolderOverride (juce::File (folder));
    return std::string (part);
}

// Flags the two hosts raise for each other in the settings folder.
inline juce::File hostFlag (const char* name)
{
    return getSettingsFolder().getChildFile (juce::String ("flag-") + name);
}
