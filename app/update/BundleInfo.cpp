/*
 * Reads a bundle's property list into a map from key to text, refusing the whole document at the
 * first thing out of place. readBundle() opens the list below the bundle's folder and hands its
 * bytes to parse(), which drives a small token reader through plist, dict and the alternating keys
 * and values. A string value is stored as text; another known kind is skipped and stored as
 * nothing, so contains() still knows its key. The token reader moves only forward, so its calls
 * must follow the document's order.
 */
#include "app/update/BundleInfo.h"

#include "app/foundation/RegularFile.h"
#include "app/update/Descriptor.h"

#include <QFile>
#include <QXmlStreamReader>

#include <algorithm>
#include <fcntl.h>

namespace stelvane {
namespace {

// The value elements of a property list besides "string"; their content is never read.
bool isOtherValueElement(QStringView name)
{
    // parse() refuses a top-level value whose element is neither "string" nor named here. Elements
    // nested inside a skipped value are not held against this list.
    static constexpr QStringView names[]
        = {u"integer", u"real", u"true", u"false", u"date", u"data", u"array", u"dict"};
    return std::find(std::begin(names), std::end(names), name) != std::end(names);
}

// elementText() and skipElement() expect the reader to stand on a start element and, on success,
// leave it on the matching end, so the following next() yields whatever comes after that element.
class StrictPlistReader {
public:
    explicit StrictPlistReader(QByteArrayView bytes)
        : m_reader(bytes.toByteArray())
    {
        m_reader.setNamespaceProcessing(false);
    }

    // The next token that carries structure: comments, processing instructions and white space
    // between elements are passed over. Invalid when anything is wrong, an entity reference
    // (declared or not) included.
    QXmlStreamReader::TokenType next()
    {
        for (;;) {
            const auto token = m_reader.readNext();
            switch (token) {
            case QXmlStreamReader::Comment:
            case QXmlStreamReader::ProcessingInstruction:
            case QXmlStreamReader::StartDocument:
                continue;
            case QXmlStreamReader::Characters:
                if (m_reader.isWhitespace()) {
                    continue;
                }
                return QXmlStreamReader::Invalid;
            case QXmlStreamReader::DTD:
                // A plain document type line passes; one that declares an entity does not. The raw
                // text is searched too, so a declaration counts even if the reader does not list
                // it.
                if (!m_reader.entityDeclarations().isEmpty() || m_reader.text().contains(u"<!ENTITY")) {
                    return QXmlStreamReader::Invalid;
                }
                continue;
            case QXmlStreamReader::EntityReference:
            case QXmlStreamReader::NoToken:
                return QXmlStreamReader::Invalid;
            default:
                return token;
            }
        }
    }

    // Consumes a token even when the answer is false, so a caller cannot try a second name with
    // it.
    bool startOf(QStringView name) { return next() == QXmlStreamReader::StartElement && m_reader.name() == name; }

    // The text of the element just started, which must hold nothing but text.
    std::optional<QString> elementText()
    {
        // Text may come in pieces: "1." and "2" with a comment between them give "1.2". An empty
        // element gives an empty string, not nothing.
        QString text;
        for (;;) {
            switch (m_reader.readNext()) {
            case QXmlStreamReader::Characters:
                text += m_reader.text();
                continue;
            case QXmlStreamReader::Comment:
            case QXmlStreamReader::ProcessingInstruction:
                continue;
            case QXmlStreamReader::EndElement:
                return text;
            default:
                return std::nullopt;
            }
        }
    }

    // Passes over the element just started with everything in it.
    bool skipElement()
    {
        // Starts at 1 for the element already open. An array holding one string goes 1, 2, 1, 0;
        // an empty element goes straight to 0.
        for (int depth = 1; depth > 0;) {
            switch (m_reader.readNext()) {
            case QXmlStreamReader::StartElement:
                ++depth;
                break;
            case QXmlStreamReader::EndElement:
                --depth;
                break;
            case QXmlStreamReader::Characters:
            case QXmlStreamReader::Comment:
            case QXmlStreamReader::ProcessingInstruction:
                break;
            default:
                return false;
            }
        }
        return true;
    }

    // Only comments, processing instructions and white space may follow the root element.
    bool endsCleanly()
    {
        for (;;) {
            switch (m_reader.readNext()) {
            case QXmlStreamReader::EndDocument:
                return !m_reader.hasError();
            case QXmlStreamReader::Comment:
            case QXmlStreamReader::ProcessingInstruction:
                continue;
            case QXmlStreamReader::Characters:
                if (m_reader.isWhitespace()) {
                    continue;
                }
                return false;
            default:
                return false;
            }
        }
    }

    QStringView name() const { return m_reader.name(); }

private:
    QXmlStreamReader m_reader;
};

} // namespace

std::optional<BundleInfo> BundleInfo::parse(QByteArrayView bytes)
{
    if (bytes.size() > maxFileSize) {
        return std::nullopt;
    }
    StrictPlistReader reader(bytes);
    if (!reader.startOf(u"plist") || !reader.startOf(u"dict")) {
        return std::nullopt;
    }
    BundleInfo info;
    for (;;) {
        const auto token = reader.next();
        // Each round below consumes a key and its value together with their end tags, so an end
        // met here cannot belong to either of them.
        if (token == QXmlStreamReader::EndElement) {
            break; // the dictionary's end
        }
        if (token != QXmlStreamReader::StartElement || reader.name() != u"key") {
            return std::nullopt;
        }
        auto key = reader.elementText();
        // contains() also finds keys stored without text, so a repeated key is refused whatever
        // the kind of its values.
        if (!key || info.contains(*key) || reader.next() != QXmlStreamReader::StartElement) {
            return std::nullopt;
        }
        std::optional<QString> value;
        if (reader.name() == u"string") {
            value = reader.elementText();
            if (!value) {
                return std::nullopt;
            }
        } else if (!isOtherValueElement(reader.name()) || !reader.skipElement()) {
            return std::nullopt;
        }
        info.m_values.emplace(std::move(*key), std::move(value));
    }
    if (reader.next() != QXmlStreamReader::EndElement || reader.name() != u"plist" || !reader.endsCleanly()) {
        return std::nullopt;
    }
    return info;
}

std::optional<BundleInfo> BundleInfo::readBundle(const QString& bundlePath)
{
    const Descriptor bundle(::open(QFile::encodeName(bundlePath).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!bundle.isOpen()) {
        return std::nullopt;
    }
    // Non-blocking: a pipe planted under the name must not hold the reader up.
    const Descriptor file = openBeneath(bundle.get(), infoPath.toUtf8().toStdString(), O_RDONLY | O_NONBLOCK);
    if (!file.isOpen()) {
        return std::nullopt;
    }
    const auto bytes = RegularFile::read(file.get(), maxFileSize);
    return bytes ? parse(*bytes) : std::nullopt;
}

std::optional<QString> BundleInfo::text(QStringView key) const
{
    // A missing key and a value that is not text give the same answer; contains() tells them
    // apart.
    const auto found = m_values.find(key);
    return found == m_values.end() ? std::nullopt : found->second;
}

} // namespace stelvane
