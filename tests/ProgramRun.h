#pragma once
// Runs the zentrix program itself, as a user would from a shell, and collects what it
// printed. For tests that must see the shipped program, not a copy of its wiring.
#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <string>
#include <vector>

namespace testing_support {

struct ProgramResult {
    int status = -1; // exit status, -1 when it did not exit normally
    std::string out; // standard output
    std::string err; // standard error
};

inline std::string ShellQuote(const std::string& s) {
    std::string q = "'";
    for (char c : s) {
        if (c == '\'')
            q += "'\\''";
        else
            q += c;
    }
    return q + "'";
}

// Runs ZENTRIX_BIN with `args`; standard error goes to `errFile` and is read back.
inline ProgramResult RunProgram(const std::vector<std::string>& args, const std::string& errFile) {
    std::string command = ShellQuote(ZENTRIX_BIN);
    for (auto& a : args)
        command += " " + ShellQuote(a);
    command += " 2>" + ShellQuote(errFile) + " </dev/null";
    ProgramResult result;
    FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe) return result;
    std::array<char, 4096> buffer;
    while (std::size_t n = std::fread(buffer.data(), 1, buffer.size(), pipe))
        result.out.append(buffer.data(), n);
    int raw = ::pclose(pipe);
    result.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    if (FILE* err = std::fopen(errFile.c_str(), "r")) {
        while (std::size_t n = std::fread(buffer.data(), 1, buffer.size(), err))
            result.err.append(buffer.data(), n);
        std::fclose(err);
    }
    return result;
}

} // namespace testing_support
