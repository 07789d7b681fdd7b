// tby_rc: the resource compiler's command line.  Layer: platform/pm
// build-time tool; standard library only.
//
//   tby_rc --module NAME --function FUNCTION [--include HEADER]
//          --output FILE.cpp [--depfile FILE.d] SOURCE...
//
// Compiles the sources into one module and writes FILE.cpp; errors go to
// standard error as "file:line: message" and the exit status is 1 (and no
// output is written).
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "platform/pm/rc/rccompile.h"

namespace {

int Usage() {
    std::fprintf(stderr,
                 "usage: tby_rc --module NAME --function FUNCTION [--include HEADER] --output FILE.cpp "
                 "[--depfile FILE.d] SOURCE...\n");
    return 2;
}

// Writes through a temporary file, so that a failed run leaves no half file.
bool WriteFile(const std::string& path, const std::string& text) {
    std::string tmp = path + ".tmp";
    {
        std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
        out << text;
        if (!out) return false;
    }
    return std::rename(tmp.c_str(), path.c_str()) == 0;
}

} // namespace

int main(int argc, char** argv) {
    std::string moduleName, function, header, output, depfile;
    std::vector<std::string> sources;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        auto value = [&](std::string* into) {
            if (i + 1 >= argc) return false;
            *into = argv[++i];
            return true;
        };
        bool ok = true;
        if (arg == "--module")
            ok = value(&moduleName);
        else if (arg == "--function")
            ok = value(&function);
        else if (arg == "--include")
            ok = value(&header);
        else if (arg == "--output")
            ok = value(&output);
        else if (arg == "--depfile")
            ok = value(&depfile);
        else if (arg.rfind("--", 0) == 0)
            ok = false;
        else
            sources.push_back(arg);
        if (!ok) return Usage();
    }
    if (moduleName.empty() || function.empty() || output.empty() || sources.empty()) return Usage();

    pm::rc::Compiler compiler;
    for (const std::string& s : sources) compiler.AddFile(s);
    if (!compiler.Finish()) {
        for (const pm::rc::Diagnostic& d : compiler.diagnostics())
            std::fprintf(stderr, "%s\n", d.Text().c_str());
        return 1;
    }
    std::string cpp = pm::rc::EmitCpp(compiler.module(), moduleName, function, header, sources);
    if (!WriteFile(output, cpp)) {
        std::fprintf(stderr, "tby_rc: cannot write %s\n", output.c_str());
        return 1;
    }
    if (!depfile.empty() && !WriteFile(depfile, pm::rc::EmitDepfile(output, compiler.inputs()))) {
        std::fprintf(stderr, "tby_rc: cannot write %s\n", depfile.c_str());
        return 1;
    }
    return 0;
}
