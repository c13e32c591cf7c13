#pragma once
// How the engine finds and reads its files. No state of its own: the folders
// come from the platform (engine/platform/CCFileRoots.h), the content scale
// from engine/support/CCContentScale.h (the director's, without the director).
//
// Resource names are resolved in the bundle (the read-only resources folder).
// At content scale 2 every resource is first looked for as its "-hd" variant,
// the marker going before the extension, before the inner one for the ".ccz" and
// ".gz" wrappers: bg.png -> bg-hd.png, bg.pvr.ccz -> bg-hd.pvr.ccz.
#include <string>

#include "engine/support/CCMutableDictionary.h"

class CCFileSystem {
public:
    // Full path of a resource: an absolute path stays as it is; a relative one
    // becomes the bundle's file of that name when the bundle has it, else comes
    // back unchanged (the caller's open then fails). At content scale 2 the "-hd"
    // variant beside the resolved file wins when it exists; a name that already
    // holds "-hd" is taken as it is.
    static std::string fullPathFromRelativePath(const char* relativePath);

    // At content scale 2, removes every "-hd" from the file name (the last path
    // component; folders keep theirs): ui/btn-hd.png -> ui/btn.png. Caches key
    // their entries by this plain name so a name and its "-hd" form share one.
    // Any other scale leaves the path unchanged.
    static void removeHDSuffix(std::string& path);

    // fileName in the folder of the resolved relativeFile ("a/b.plist" + "c.png"
    // -> "<bundle>/a/c.png"). The text belongs to an autoreleased CCString: valid
    // until the current autorelease pool is drained.
    static const char* fullPathFromRelativeFile(const char* fileName, const char* relativeFile);

    // The whole file, opened with the fopen mode given. The buffer is new[]'d and
    // owned by the caller (delete[]); *size receives the number of bytes read.
    // Null when the file cannot be read, and a message box titled "Notification"
    // says "Get data from file(<path>) failed!" (ccMessageBox: logged, and shown
    // in the window when there is one).
    static unsigned char* getFileData(const char* path, const char* mode, unsigned long* size);

    // A property-list file (XML) as engine containers: dictionaries become
    // CCMutableDictionary<std::string, CCObject*>, arrays CCMutableArray<CCObject*>,
    // strings CCString; numbers become CCString of their decimal text (booleans
    // "1" and "0"); dates and data are left out. Never null: a missing or
    // malformed file gives an empty dictionary (and a logged error). The result has
    // a reference count of 1 and is not autoreleased: the caller releases it.
    static CCMutableDictionary<std::string, CCObject*>* dictionaryWithContentsOfFile(const char* path);

    // The documents folder (writable, kept between runs), with a trailing "/".
    static std::string getWritablePath();
};
