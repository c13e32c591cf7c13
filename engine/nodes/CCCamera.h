#pragma once
// A node's camera: a look-at applied when the node is drawn, only after it was
// moved. Nothing in the game moves a camera, so locating one changes nothing;
// transitions restore the cameras of the scenes they move.
#include "engine/support/CCObject.h"

class CCCamera : public CCObject {
public:
    CCCamera() { restore(); }

    // Eye just in front of the origin looking at it, up along y; not dirty.
    void restore();
    // Multiplies the look-at onto the current matrix, only when dirty.
    void locate();

    bool getDirty() const { return m_bDirty; }

private:
    float m_fEyeX, m_fEyeY, m_fEyeZ;
    float m_fCenterX, m_fCenterY, m_fCenterZ;
    float m_fUpX, m_fUpY, m_fUpZ;
    bool m_bDirty;
};
