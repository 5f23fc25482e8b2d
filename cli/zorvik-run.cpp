// zorvik-run: the batch runner; assembles a model and writes its listing beside it.
#include "UAsm.h"

#include <CLI/CLI.hpp>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>

namespace fs = std::filesystem;

namespace {
constexpr int ExitClean = 0;
constexpr int ExitAssemblerErrors = 1;
constexpr int ExitUsageOrFile = 3;

/// The directory that holds this program and its data files.
fs::path ProgramDirectory(const char* argv0)
{
    std::error_code ec;
    fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    if (ec)
        exe = fs::absolute(argv0, ec);
    return exe.parent_path();
}

/// Replaces `path` only once the new contents are completely written.
bool WriteFileSafely(const fs::path& path, const std::string& bytes, std::string& why)
{
    fs::path temporary = path;
    temporary += ".tmp";
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        if (!out) {
            why = std::strerror(errno);
            return false;
        }
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        out.flush();
        if (!out) {
            why = std::strerror(errno);
            out.close();
            std::error_code ignored;
            fs::remove(temporary, ignored);
            return false;
        }
    }
    std::error_code ec;
    fs::rename(temporary, path, ec);
    if (ec) {
        why = ec.message();
        fs::remove(temporary, ec);
        return false;
    }
    return true;
}
}  // namespace

int main(int argc, char** argv)
{
    CLI::App app{"Assembles a GPSS model and writes MODEL.lst beside it.", "zorvik-run"};
    bool check = false;
    std::string model;
    app.add_flag("--check", check, "only assemble the model");
    app.add_option("MODEL", model, "the model, MODEL.gps")->required();
    try {
        app.parse(argc, argv);
    } catch (const CLI::CallForHelp& e) {
        return app.exit(e);
    } catch (const CLI::ParseError& e) {
        app.exit(e);
        return ExitUsageOrFile;
    }

    std::error_code ec;
    bool exists = fs::exists(model, ec);
    std::ifstream probe(model, std::ios::binary);
    if (!probe || !fs::is_regular_file(model, ec)) {
        std::cerr << "zorvik-run: cannot read the model " << model << ": "
                  << (exists && probe ? "not a plain file" : std::strerror(errno)) << "\n";
        return ExitUsageOrFile;
    }
    probe.close();

    std::unique_ptr<TMSLst> listing;
    fs::path messages = ProgramDirectory(argv[0]) / "GPSSASM.ERR";
    bool errors = AssembleFile(model, messages.string(), listing);

    fs::path listingPath = fs::path(model).replace_extension(".lst");
    std::string why;
    if (!WriteFileSafely(listingPath, listing->Text(), why)) {
        std::cerr << "zorvik-run: cannot write the listing " << listingPath.string() << ": " << why << "\n";
        return ExitUsageOrFile;
    }
    if (errors) {
        std::cout << listing->Text() << std::flush;
        return ExitAssemblerErrors;
    }
    return ExitClean;
}
