#pragma once
// How the settings store reads a settings file, or a snapshot of one still on
// its way to the disk, and what it lets into one: the store's file format and
// checks, apart from where the file comes from.
//
// A file is opened as CCRegularFile opens the game's files (a link, a FIFO or
// a device at its name is refused unread, its size bounded by
// CCUserSettings::kMaxFileBytes) and its bytes handed to libxml2, which reads
// them in recover mode, never expanding anything: a document type or an
// entity declaration stops the parse before it is read.
#include <libxml/tree.h>

#include <cstddef>
#include <functional>
#include <string>

class CCSettingsFile {
public:
    enum class Verdict {
        Good,      // well-formed, version 1.0, the right root, no DTD
        Damaged,   // not well-formed, but the right root and what came before the fault
        Refused,   // never read: a DTD or entity declaration, too large, the wrong root,
                   // a link, FIFO or device at the file's name
        Unreadable // missing, or nothing could be read
    };

    struct Read {
        Verdict verdict = Verdict::Unreadable;
        xmlDocPtr document = nullptr; // for Good and Damaged; the caller frees it
        const char* why = "cannot be read";
    };

    static Read readFile(const std::string& path);
    static Read readBytes(const std::string& bytes);

    // A document holding only the empty root.
    static xmlDocPtr newDocument();
    // The keys a damaged document read here still holds whole, in a clean
    // document of our own: a damaged one may carry a declaration or structure
    // that would not read back. A key whose end tag never came, or whose
    // value the parser had to mend, is dropped: its text is not what was
    // saved.
    static xmlDocPtr rebuiltDocument(xmlDocPtr damaged);
    // The text of the document's first key element named `key`; false when
    // there is none.
    static bool valueOf(xmlDocPtr document, const char* key, std::string* value);
    // Removes every key element named `key` whose text fails `isOfForm`.
    static void dropValuesNotOfForm(xmlDocPtr document, const char* key,
                                    const std::function<bool(const std::string&)>& isOfForm);

    // The document as the file's bytes; "" when it cannot be written out.
    static std::string bytesOf(xmlDocPtr document);

    // Valid UTF-8 of the characters XML 1.0 holds: anything else would be
    // dropped by the writer and make the value vanish from the file.
    static bool isStorableText(const std::string& text);
    // A valid element name of valid UTF-8.
    static bool isStorableKey(const char* key);
    // The bytes a text takes in the file: the writer escapes "<", ">", "&" and
    // carriage returns.
    static size_t writtenSize(const char* text, size_t length);
};
