// SPDX-License-Identifier: MIT
#include "folder.h"

#include <QCollator>
#include <QDir>
#include <QFile>
#include <QLocale>
#include <algorithm>

namespace {

// Lists a folder's photos in a file manager's order and finds a file's place in such a list. Paths
// stay in the file system's bytes and are decoded only to compare names. The listing and the
// search go through the same comparison; the search halves the list and would go astray in one
// sorted otherwise.
QString Decode(const CString& bytes)
{
    return QFile::decodeName(QByteArray(bytes.GetString(), static_cast<qsizetype>(bytes.Size())));
}

const QCollator& FileManagerOrder()
{
    // Built at the first comparison and kept, so a later change of the default locale doesn't
    // alter the order.
    static const QCollator collator = [] {
        // The C locale collates by code point alone, numbers included;
        // there the neutral English order stands in.
        QLocale locale;
        if (locale.language() == QLocale::C)
            locale = QLocale(QLocale::English, QLocale::UnitedStates);
        QCollator c(locale);
        c.setNumericMode(true);
        c.setCaseSensitivity(Qt::CaseInsensitive);
        return c;
    }();
    return collator;
}

// Names that collate alike ("a.jpg", "A.jpg") still get one fixed order.
bool Before(const QString& a, const QString& b)
{
    const int order = FileManagerOrder().compare(a, b);
    return order != 0 ? order < 0 : a < b;
}

} // namespace

// "/a/b.jpg" gives "/a", and "/b.jpg" gives "/", not an empty text.
CString FolderOf(const CString& path)
{
    const std::string& s = path.Str();
    const auto slash = s.find_last_of('/');
    if (slash == std::string::npos)
        return CString(".");
    return CString(slash == 0 ? std::string("/") : s.substr(0, slash));
}

CString NameOf(const CString& path)
{
    const std::string& s = path.Str();
    const auto slash = s.find_last_of('/');
    return CString(slash == std::string::npos ? s : s.substr(slash + 1));
}

std::vector<CString> ListPhotoFiles(const CString& folder, TakesPhotoNameFn takes)
{
    QDir dir(Decode(folder));
    dir.setFilter(QDir::Files | QDir::Readable);
    dir.setSorting(QDir::Unsorted);
    QStringList names = dir.entryList();
    names.removeIf([takes](const QString& n) { return !takes(QFile::encodeName(n).toStdString()); });
    std::sort(names.begin(), names.end(), Before);
    std::vector<CString> paths;
    paths.reserve(static_cast<std::size_t>(names.size()));
    // For the root no second slash is added: "/a.jpg", not "//a.jpg".
    const std::string prefix = folder.Str() == "/" ? "/" : folder.Str() + "/";
    for (const QString& name : names)
        paths.emplace_back(prefix + QFile::encodeName(name).toStdString());
    return paths;
}

std::size_t FolderPosition(const std::vector<CString>& listing, const CString& path, bool* pFound)
{
    const QString name = Decode(NameOf(path));
    const auto at =
        std::lower_bound(listing.begin(), listing.end(), name, [](const CString& entry, const QString& n) {
            return Before(Decode(NameOf(entry)), n);
        });
    // Looking for img2 among img1 and img3 gives index 1 and not found. Only the name is compared,
    // so the path's folder has to be the listing's.
    if (pFound != nullptr)
        *pFound = at != listing.end() && NameOf(*at) == NameOf(path);
    return static_cast<std::size_t>(at - listing.begin());
}
