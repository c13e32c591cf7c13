#pragma once
// Reader of XML property lists (sprite sheets, board data) into engine
// containers; CCFileSystem::dictionaryWithContentsOfFile is its public face.
#include <string>

#include "engine/support/CCMutableDictionary.h"

// The top-level dictionary of the property list at path, converted as
// CCFileSystem::dictionaryWithContentsOfFile describes. Never null: a missing,
// malformed or non-dictionary file gives an empty dictionary and a logged error.
// Reference count 1, not autoreleased.
CCMutableDictionary<std::string, CCObject*>* ccReadPropertyListFile(const char* path);
// The same for the file open at descriptor (left open); path names it in errors.
CCMutableDictionary<std::string, CCObject*>* ccReadPropertyListFile(const char* path, int descriptor);
