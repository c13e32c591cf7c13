/*
 * Presets act, which the envelope carries unless it is changed before sending.
 */
#include "net/com/RequestClasses.h"

UserCom::UserCom() : UnitCom(gameServerBaseUrl()) {
    act = "user/login";
}
