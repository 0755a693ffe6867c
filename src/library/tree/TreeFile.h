#pragma once
// The shape of the folder tree on disk: Tree.ini (sections "Tree",
// "Folders" and "Expanded", one key "Node<i>" per node in tree order) and
// the plain-text Tree.d of earlier versions (one line per node, one tab per
// level before the name).

#include <QByteArray>
#include <QString>

#include <vector>

namespace qvr {

struct TTreeNodeRecord {
    int Level = 0;  // 0 for a top-level node
    QString Name;
    QString FolderId;
    bool Expanded = false;
    bool Keep = false;  // retention never deletes recordings here
};

// A "Tree" line: one "#" per level, then the name. A name that itself
// begins with "#" (after any backslashes) gets one backslash before it, so
// that its own "#" are not taken for levels; every other name is written as
// it is, so files of the plain rule read back unchanged.
QString EncodeTreeLine(int level, const QString& name);
void DecodeTreeLine(const QString& line, int& level, QString& name);

// Writes the three sections in one go (other sections of the file stay);
// an empty tree leaves them absent. Throws EIniFileError when the file
// cannot be written.
void SaveTreeFile(const QString& fileName, const std::vector<TTreeNodeRecord>& nodes);

struct TTreeFileContents {
    std::vector<TTreeNodeRecord> Nodes;  // the nodes that form a tree, in tree order
    // A line was more than one level below the line before it: reading
    // stopped there, at node BrokenAt.
    bool Broken = false;
    int BrokenAt = -1;
};

// Reads Tree.ini: the keys of "Tree" in file order are the lines.
// Section "Keep" marks the folders retention leaves alone; it is written
// only while some folder is marked, so files of earlier versions stay as
// they were.
TTreeFileContents LoadTreeFile(const QString& fileName);

// Reads a Tree.d (UTF-8, or the single-byte text of older systems).
TTreeFileContents ParseLegacyTree(const QByteArray& text);

// Levels as a tree can hold them: the first node is top-level; a node may
// go at most one level below the node before it. Stops at the first node
// that breaks the rule.
TTreeFileContents ShapeTree(std::vector<TTreeNodeRecord> nodes);

}  // namespace qvr
