#pragma once

#include <gtest/gtest.h>
#include <juce_core/juce_core.h>

#include <csignal>
#include <cstdio>
#include <iostream>
#include <string>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

// A second process of this test executable, as a second host on the same
// computer: it runs the test that starts it, which learns from isChild() that
// it plays the child's part there. The two talk in lines: the parent writes
// to the child's standard input, the child answers on its standard output
// (among the lines the test framework prints there).
class ChildTestProcess
{
public:
    static constexpr const char* kChildVariable = "BRINDLEMARK_TEST_CHILD";

    // Starts the running test again in a new process, with these variables
    // ("NAME=value") added to its environment.
    explicit ChildTestProcess (const std::vector<std::string>& variables = {})
    {
        const auto* test = testing::UnitTest::GetInstance()->current_test_info();
        const std::string filter = std::string ("--gtest_filter=") + test->test_suite_name() + "." + test->name();

        std::vector<std::string> environment { std::string (kChildVariable) + "=1" };
        environment.insert (environment.end(), variables.begin(), variables.end());
        for (char** v = environ; *v != nullptr; ++v)
            environment.emplace_back (*v);

        // Built before the fork: between fork and exec only plain system calls.
        std::vector<char*> argv { const_cast<char*> ("/proc/self/exe"), const_cast<char*> (filter.c_str()), nullptr };
        std::vector<char*> envp;
        for (auto& v : environment)
            envp.push_back (v.data());
        envp.push_back (nullptr);

        int toChild[2] = { -1, -1 }, fromChild[2] = { -1, -1 };
        if (::pipe2 (toChild, O_CLOEXEC) != 0 || ::pipe2 (fromChild, O_CLOEXEC) != 0)
            return;

        pid = ::fork();
        if (pid == 0)
        {
            ::dup2 (toChild[0], STDIN_FILENO);
            ::dup2 (fromChild[1], STDOUT_FILENO);
            ::execve ("/proc/self/exe", argv.data(), envp.data());
            ::_exit (127);
        }

        ::close (toChild[0]);
        ::close (fromChild[1]);
        input = toChild[1];
        output = fromChild[0];
    }

    ~ChildTestProcess()
    {
        if (input >= 0)
            ::close (input); // the child's cue to finish
        if (pid > 0 && ! waitForExit (10000))
            kill();
        if (output >= 0)
            ::close (output);
    }

    bool isRunning() const noexcept { return pid > 0; }

    void send (const std::string& line)
    {
        const auto text = line + "\n";
        if (input >= 0)
            (void) ::write (input, text.data(), text.size());
    }

    // Reads the child's lines until one is this line; false when the child
    // ends or the time runs out first.
    bool waitForLine (const std::string& line, int timeoutMs = 20000)
    {
        const auto deadline = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;
        while (output >= 0)
        {
            for (size_t end; (end = pending.find ('\n')) != std::string::npos;)
            {
                const auto got = pending.substr (0, end);
                pending.erase (0, end + 1);
                if (got == line)
                    return true;
            }

            const auto now = juce::Time::getMillisecondCounter();
            if (now >= deadline)
                return false;

            pollfd ready { output, POLLIN, 0 };
            if (::poll (&ready, 1, (int) (deadline - now)) <= 0)
                continue;

            char buffer[4096];
            const auto got = ::read (output, buffer, sizeof (buffer));
            if (got <= 0)
                return false;
            pending.append (buffer, (size_t) got);
        }
        return false;
    }

    // As a host that crashes or is killed: no code of the child's runs after.
    void kill()
    {
        if (pid <= 0)
            return;
        ::kill (pid, SIGKILL);
        ::waitpid (pid, nullptr, 0);
        pid = -1;
    }

    // The child's side.
    static bool isChild() { return std::getenv (kChildVariable) != nullptr; }

    static void tell (const std::string& line)
    {
        std::cout << "\n" << line << std::endl;
    }

    // The parent's next line; empty once the parent has closed the pipe.
    static std::string nextCommand()
    {
        std::string line;
        return std::getline (std::cin, line) ? line : std::string();
    }

private:
    bool waitForExit (int timeoutMs)
    {
        const auto deadline = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;
        while (juce::Time::getMillisecondCounter() < deadline)
        {
            if (::waitpid (pid, nullptr, WNOHANG) == pid)
            {
                pid = -1;
                return true;
            }
            juce::Thread::sleep (5);
        }
        return false;
    }

    pid_t pid = -1;
    int input = -1, output = -1;
    std::string pending;
};
