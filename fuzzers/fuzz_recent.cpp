// fuzz_recent: any bytes as "ZORVIK.ini"; loading keeps at most ten non-empty entries of the block, and the
// block rewrite keeps every line outside the block byte for byte.
#include "Precica.h"
#include "TFakeMenuDialogs.h"

#include <QByteArray>
#include <QDir>
#include <QFile>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

const QByteArray kListStart = "[Spisak precica]";
const QByteArray kListEnd = "[Kraj spiska precica]";
const QByteArray kNewEntry = "novi model";

// Lines as the list file is read: LF ends a line, and one CR at a line's end belongs to the line end.
std::vector<QByteArray> FileLines(const QByteArray& bytes)
{
    std::vector<QByteArray> lines;
    for (qsizetype at = 0; at < bytes.size();) {
        qsizetype lf = bytes.indexOf('\n', at);
        qsizetype stop = lf < 0 ? bytes.size() : lf;
        QByteArray line = bytes.mid(at, stop - at);
        if (line.endsWith('\r'))
            line.chop(1);
        lines.push_back(line);
        at = stop + 1;
    }
    return lines;
}

// The entries a load keeps: the non-empty lines after the start marker, up to the end marker, ten at most.
std::vector<QByteArray> BlockEntries(const std::vector<QByteArray>& lines)
{
    std::vector<QByteArray> entries;
    auto line = std::find(lines.begin(), lines.end(), kListStart);
    if (line == lines.end())
        return entries;
    // An entry is kept as text in the system's code page, so bytes that are no text there do not
    // come back; what is compared is the entry as the list holds it.
    for (++line; line != lines.end() && *line != kListEnd && entries.size() < 10; ++line)
        if (!line->isEmpty())
            entries.push_back(QString::fromLocal8Bit(*line).toLocal8Bit());
    return entries;
}

// The old file with its first block replaced, or the block appended where it has none.
QByteArray Rewritten(const std::vector<QByteArray>& lines, const std::vector<QByteArray>& entries)
{
    std::vector<QByteArray> out;
    auto block = [&] {
        out.push_back(kListStart);
        out.insert(out.end(), entries.begin(), entries.end());
        out.push_back(kListEnd);
    };
    auto line = std::find(lines.begin(), lines.end(), kListStart);
    out.insert(out.end(), lines.begin(), line);
    if (line == lines.end()) {
        block();
    } else {
        block();
        line = std::find(line + 1, lines.end(), kListEnd);
        if (line != lines.end())
            out.insert(out.end(), line + 1, lines.end());
    }
    QByteArray bytes;
    for (const QByteArray& l : out)
        bytes += l + "\r\n";
    return bytes;
}

[[noreturn]] void Fail(const char* what)
{
    std::fprintf(stderr, "fuzz_recent: %s\n", what);
    std::abort();
}

QByteArray ReadAll(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        Fail("the list file cannot be read back");
    return file.readAll();
}

std::filesystem::path ScratchFolder;

void RemoveScratchFolder()
{
    std::error_code ec;
    std::filesystem::remove_all(ScratchFolder, ec);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    // The rewrite goes through "prectemp.tmp" in the current folder: give it a folder of its own, in
    // memory where there is one, since every save is flushed to disk.
    std::string folder = std::filesystem::is_directory("/dev/shm") ? "/dev/shm" : "/tmp";
    folder += "/zorvik-fuzz-recent-XXXXXX";
    if (!mkdtemp(folder.data()) || chdir(folder.c_str()) != 0)
        Fail("no scratch folder");
    ScratchFolder = folder;
    std::atexit(RemoveScratchFolder);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const QString path = QDir::current().absoluteFilePath(QStringLiteral("ZORVIK.ini"));
    {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
            Fail("the list file cannot be written");
    }
    const std::vector<QByteArray> lines = FileLines(bytes);
    std::vector<QByteArray> entries = BlockEntries(lines);

    TFakeMenuDialogs dialogs;
    {
        TPrecica list;
        list.SetDialogs(&dialogs);
        if (!list.Ucitaj(path))
            Fail("a readable list file failed to load");
        const QStringList loaded = list.Precice();
        if (loaded.size() != static_cast<qsizetype>(entries.size()))
            Fail("the load kept other entries than the block holds");

        list.Ubaci(QString::fromLatin1(kNewEntry));
        // A name already listed moves to the front from its first place; a loaded list may hold it twice.
        auto listed = std::find(entries.begin(), entries.end(), kNewEntry);
        if (listed != entries.end())
            entries.erase(listed);
        entries.insert(entries.begin(), kNewEntry);
        if (entries.size() > 10)
            entries.resize(10);
        if (!list.Snimi())
            Fail("the list could not be saved");
        if (ReadAll(path) != Rewritten(lines, entries))
            Fail("the rewrite changed more than the block, or the entries' bytes");
        if (QFile::exists(QStringLiteral("prectemp.tmp")))
            Fail("prectemp.tmp was left behind");
    }
    if (!dialogs.Messages.isEmpty() || !dialogs.Questions.isEmpty())
        Fail("loading or saving a list asked or told the user something");
    return 0;
}
