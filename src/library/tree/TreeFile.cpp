/*
 * Writes the folder tree into an INI file and reads it back, and reads the older tab-indented text
 * form. Saving keeps every other section of an existing file, drops the tree's own sections, and
 * appends Tree, Folders, Expanded and, only when some node is kept, Keep, each with keys Node0,
 * Node1 and so on by position. Loading reads the Tree lines, passes them through ShapeTree, and
 * then looks up the other sections by each kept node's index. Both readers end in ShapeTree, so
 * callers only ever get a list that forms a valid tree.
 */
#include "library/tree/TreeFile.h"

#include "platform/WholeFile.h"

#include "settings/config/IniFile.h"

#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>
#include <QStringList>

#include <algorithm>

namespace qvr {

namespace {

const QString kTree = QStringLiteral("Tree");
const QString kFolders = QStringLiteral("Folders");
const QString kExpanded = QStringLiteral("Expanded");
const QString kKeep = QStringLiteral("Keep");

bool SameName(const QString& a, const QString& b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// Backslashes, then "#": the form that needs the escape.
bool HashAfterBackslashes(const QString& text, qsizetype from)
{
    // Example: "\\#a" skips the two backslashes and finds '#', so true; "a#" stops at 'a', so
    // false.
    qsizetype i = from;
    while (i < text.size() && text[i] == QLatin1Char('\\')) ++i;
    return i < text.size() && text[i] == QLatin1Char('#');
}

// Values are trimmed and unquoted when read: a value that would lose
// something that way is written in quotes.
QString Protected(const QString& value)
{
    if (CleanIniString(value) == value) return value;
    return QLatin1Char('"') + value + QLatin1Char('"');
}

IniLine Entry(const QString& key, const QString& value)
{
    IniLine line;
    line.kind = IniLine::Kind::Entry;
    line.name = key;
    line.value = Protected(value);
    return line;
}

IniLine Section(const QString& name)
{
    IniLine line;
    line.kind = IniLine::Kind::Section;
    line.name = name;
    return line;
}

}  // namespace

QString EncodeTreeLine(int level, const QString& name)
{
    // Example: level 2 with "#x" gives "##\#x", and level 2 with "a" gives "##a".
    QString line(level, QLatin1Char('#'));
    if (HashAfterBackslashes(name, 0)) line += QLatin1Char('\\');
    return line + name;
}

void DecodeTreeLine(const QString& line, int& level, QString& name)
{
    // Leading '#' all count as levels. That is why a name that starts with '#' must carry the
    // escape backslash.
    level = 0;
    while (level < line.size() && line[level] == QLatin1Char('#')) ++level;
    name = line.mid(level);
    // Example: "##\#x" gives level 2 and "\#x", and the backslash is removed, giving "#x". "\b"
    // stays as it is because no '#' follows. "\#" was written as "\\#" and reads back as "\#".
    if (name.startsWith(QLatin1Char('\\')) && HashAfterBackslashes(name, 1)) name.remove(0, 1);
}

void SaveTreeFile(const QString& fileName, const std::vector<TTreeNodeRecord>& nodes)
{
    std::vector<IniLine> lines;
    QFile in(fileName);
    // A file that cannot be opened, such as one that does not exist yet, starts from no lines.
    if (in.open(QIODevice::ReadOnly)) {
        bool drop = false;
        for (IniLine& line : ParseIniText(in.readAll())) {
            // The flag is set at each section header and covers every entry up to the next header.
            // Lines before the first header are always kept. The names match case-insensitively.
            if (line.kind == IniLine::Kind::Section)
                drop = SameName(line.name, kTree) || SameName(line.name, kFolders) || SameName(line.name, kExpanded) ||
                       SameName(line.name, kKeep);
            if (!drop) lines.push_back(std::move(line));
        }
        in.close();
    }
    // An empty tree writes none of the four sections, so the file keeps only its other content.
    if (!nodes.empty()) {
        QStringList sections = {kTree, kFolders, kExpanded};
        if (std::any_of(nodes.begin(), nodes.end(), [](const TTreeNodeRecord& n) { return n.Keep; })) sections << kKeep;
        for (const QString& section : std::as_const(sections)) {
            // A blank line separates each section from what comes before it.
            if (!lines.empty()) lines.push_back(IniLine());
            lines.push_back(Section(section));
            for (size_t i = 0; i < nodes.size(); ++i) {
                const TTreeNodeRecord& n = nodes[i];
                const QString key = QStringLiteral("Node") + QString::number(i);
                // The key is the node's position, so the same i ties a node's name, folder,
                // expanded state and keep mark together.
                if (section == kTree) lines.push_back(Entry(key, EncodeTreeLine(n.Level, n.Name)));
                else if (section == kFolders) lines.push_back(Entry(key, n.FolderId));
                else if (section == kExpanded) lines.push_back(Entry(key, n.Expanded ? QStringLiteral("1") : QStringLiteral("0")));
                else if (n.Keep) lines.push_back(Entry(key, QStringLiteral("1")));
            }
        }
    }
    // One write, so a tree on disk is always a whole tree.
    if (!ReplaceWholeFile(fileName, FormatIniText(lines))) {
        throw EIniFileError(
            QStringLiteral("Unable to write to %1").arg(QFileInfo(fileName).absoluteFilePath()).toStdString());
    }
}

TTreeFileContents LoadTreeFile(const QString& fileName)
{
    const TIniFile ini(fileName);
    // The Tree keys give the lines. The other sections are read afterwards by index, not by these
    // key names.
    const QStringList keys = ini.ReadSection(kTree);
    std::vector<TTreeNodeRecord> nodes;
    for (const QString& key : keys) {
        TTreeNodeRecord n;
        DecodeTreeLine(ini.ReadString(kTree, key, QString()), n.Level, n.Name);
        nodes.push_back(n);
    }
    // Shaping comes first, so a broken file reads folders and flags only for the nodes before the
    // break.
    TTreeFileContents contents = ShapeTree(std::move(nodes));
    for (size_t i = 0; i < contents.Nodes.size(); ++i) {
        const QString key = QStringLiteral("Node") + QString::number(i);
        contents.Nodes[i].FolderId = ini.ReadString(kFolders, key, QString());
        contents.Nodes[i].Expanded = ini.ReadBool(kExpanded, key, false);
        contents.Nodes[i].Keep = ini.ReadBool(kKeep, key, false);
    }
    return contents;
}

TTreeFileContents ParseLegacyTree(const QByteArray& text)
{
    // Tries UTF-8 first. Any decoding error makes the whole text read as Latin-1 instead.
    QStringDecoder utf8(QStringDecoder::Utf8);
    QString all = utf8.decode(text);
    if (utf8.hasError()) all = QString::fromLatin1(text);
    std::vector<TTreeNodeRecord> nodes;
    for (QString line : all.split(QLatin1Char('\n'))) {
        if (line.endsWith(QLatin1Char('\r'))) line.chop(1);
        // Blank and whitespace-only lines are skipped and give no node.
        if (line.trimmed().isEmpty()) continue;
        TTreeNodeRecord n;
        while (n.Level < line.size() && line[n.Level] == QLatin1Char('\t')) ++n.Level;
        n.Name = line.mid(n.Level);
        // Every node of the old format starts expanded.
        n.Expanded = true;
        nodes.push_back(n);
    }
    return ShapeTree(std::move(nodes));
}

TTreeFileContents ShapeTree(std::vector<TTreeNodeRecord> nodes)
{
    TTreeFileContents contents;
    // Starting at -1 lets the first node, forced to level 0, pass the check (0 > 0 is false).
    int previous = -1;
    for (size_t i = 0; i < nodes.size(); ++i) {
        TTreeNodeRecord& n = nodes[i];
        if (i == 0) n.Level = 0;
        // Example: levels 0, 1, 3 break at i=2 (3 > 1+1), so BrokenAt is 2 and Nodes holds two
        // nodes. Going back up any number of levels, as in 0, 1, 2, 0, is allowed.
        if (n.Level > previous + 1) {
            contents.Broken = true;
            contents.BrokenAt = static_cast<int>(i);
            break;
        }
        previous = n.Level;
        contents.Nodes.push_back(std::move(n));
    }
    return contents;
}

}  // namespace qvr
