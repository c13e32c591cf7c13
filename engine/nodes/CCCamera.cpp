/*
 * Stores a look-at and multiplies it onto GL's current matrix.
 */
#include "engine/nodes/CCCamera.h"

#include "engine/platform/CCGLU.h"

void CCCamera::restore() {
    m_fEyeX = m_fEyeY = 0.f;
    // Eye and centre must differ, or the look-at would have no direction.
    m_fEyeZ = 1.1920929e-7f; // the smallest step in front of the origin
    m_fCenterX = m_fCenterY = m_fCenterZ = 0.f;
    m_fUpX = 0.f;
    m_fUpY = 1.f;
    m_fUpZ = 0.f;
    m_bDirty = false;
}

void CCCamera::locate() {
    if (m_bDirty)
        gluLookAt(m_fEyeX, m_fEyeY, m_fEyeZ, m_fCenterX, m_fCenterY, m_fCenterZ, m_fUpX, m_fUpY, m_fUpZ);
}
