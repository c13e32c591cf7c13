#pragma once
// The helper's leader card as a player record carries it ("userInfo_headImg",
// a card record whose "cardData" holds the card values), and the row texts
// every helper row shares: the helper choice rows, the result screen's helper
// row and the friend rows read the card through these accessors.
//
// A record without a leader card (a missing, empty or mistyped member) reads 0
// for every value, so a broken candidate shows zeros and never a stray member.
#include "net/json/JSONNode.h"

class CCNode;

// "attrNo" of the leader card: 1 fire, 2 water, 3 thunder, 4 light, 5 dark.
int getHelperCardAttrNo(const JSONNode& record);
int getHelperCardAtk(const JSONNode& record);
int getHelperCardRestore(const JSONNode& record);
// Whether the record carries a leader card worth a picture: an object or list
// with at least 2 members.
bool hasHelperCard(const JSONNode& record);

// The row background of the leader card's element, a frame of "pfxbg.plist":
// 1 fire, 2 water, 3 thunder, 4 light, anything else the dark one.
const char* helperBackgroundFrameName(int attrNo);

// The x of the recovery label at a content scale: 430 at 1, 580 at 2.
int helperRestoreLabelX(float contentScale);

// The labels every helper row shows, placed on row (design units of the row):
// the level, the nickname, the leader card's attack and recovery.
void addHelperRowLabels(CCNode* row, const JSONNode& record);
