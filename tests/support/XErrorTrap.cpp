// X errors of the tests' own connections, recorded rather than fatal.
#include "tests/support/XErrorTrap.h"

#include <X11/Xlib.h>

namespace {

bool g_failed = false;

int recordError(Display*, XErrorEvent*)
{
    g_failed = true;
    return 0;
}

} // namespace

XErrorTrap::XErrorTrap(_XDisplay* display) : m_pDisplay(display), m_previous(nullptr)
{
    XSync(display, False);
    g_failed = false;
    m_previous = reinterpret_cast<void*>(XSetErrorHandler(recordError));
}

XErrorTrap::~XErrorTrap()
{
    XSetErrorHandler(reinterpret_cast<XErrorHandler>(m_previous));
}

bool XErrorTrap::failed()
{
    XSync(m_pDisplay, False);
    return g_failed;
}
