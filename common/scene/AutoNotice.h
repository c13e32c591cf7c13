#pragma once
// Whether the system notices may open by themselves on the home page: true
// when the program starts; false once the start-up resumed a saved battle or
// the summon lesson handed the player over to the missions (the player is
// busy there). The world reset makes it true again. Main thread only.
bool isAutoNoticeAllowed();
void setAutoNoticeAllowed(bool allowed);
