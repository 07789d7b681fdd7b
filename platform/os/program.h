// Starting other programs.  Layer: platform/os; calls only the C library.
//
// A program is started with posix_spawn and an argument vector, never
// through a shell, so that nothing in a file name or a parameter text is
// read as a command.  The new program runs in a session of its own (it
// does not end with this one), inherits no descriptor beyond standard
// input, output and error (the application file and the data files stay
// this process's), and is not waited for; its exit is collected later, at
// the next start, so that it leaves no zombie behind.
#pragma once

#include <string>
#include <vector>

namespace os {

// Splits a parameter text into arguments: blanks and tabs separate them, a
// pair of double quotes groups blanks into one argument and is itself
// dropped ("a \"b c\"" gives a, b c).  Nothing else is special.
std::vector<std::string> SplitParameters(const char* text);

// Starts program (searched along PATH when it holds no '/') with args after
// the program name as its arguments.  0, or the return code of the reason it
// could not start (2 no such file, 5 not executable, ...); *pid (when given)
// receives the new process's id.
long StartProgram(const char* program, const std::vector<std::string>& args, long* pid = nullptr);

} // namespace os
