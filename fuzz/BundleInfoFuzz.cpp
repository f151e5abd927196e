// Feeds arbitrary bytes to the two readers an installer meets before a bundle's signature is
// known good: the information file and the signed file list. An information file that reads
// must be within the size limit, and read again by a plain XML reader it must declare and use
// no entity; a file list that reads must be exactly its canonical bytes, sorted and unique,
// with paths the walk could have produced; resolving its links must end.

#include "app/update/BundleFileList.h"
#include "app/update/BundleInfo.h"
#include "fuzz/FuzzSupport.h"

#include <QXmlStreamReader>

#include <cstddef>
#include <cstdint>

using namespace stelvane;
using fuzz::require;

namespace {

void checkInfo(const QByteArray& bytes)
{
    const auto info = BundleInfo::parse(bytes);
    if (!info) {
        return;
    }
    require(bytes.size() <= BundleInfo::maxFileSize);
    // Read again with nothing refused: an accepted file declares no entity and uses none
    // beyond the predefined ones.
    QXmlStreamReader reader(bytes);
    while (!reader.atEnd()) {
        const auto token = reader.readNext();
        require(token != QXmlStreamReader::EntityReference);
        require(token != QXmlStreamReader::DTD
            || (reader.entityDeclarations().isEmpty() && !reader.text().contains(u"<!ENTITY")));
    }
}

void checkFileList(const QByteArray& bytes)
{
    const auto list = BundleFileList::parse(bytes);
    if (!list) {
        return;
    }
    require(list->toBytes() == bytes);
    for (std::size_t index = 0; index < list->entries.size(); ++index) {
        const BundleEntry& entry = list->entries[index];
        require(index == 0 || list->entries[index - 1].path < entry.path);
        require(!entry.path.isEmpty() && !entry.path.startsWith('/') && !entry.path.endsWith('/'));
        require(!entry.path.contains("//") && entry.path.isValidUtf8());
        require((entry.mode & ~0777u) == 0);
        require(entry.type == BundleEntry::Type::file ? entry.digest.size() == 32 : entry.digest.isEmpty());
        require((entry.type == BundleEntry::Type::link) == !entry.target.isEmpty());
        for (const QByteArray& component : entry.path.split('/')) {
            require(component != "." && component != "..");
        }
    }
    BundleScan::linksStayInside(list->entries);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArray bytes = fuzz::bytesOf(data, size);
    checkInfo(bytes);
    checkFileList(bytes);
    return 0;
}
