// While one lives, an X error on its connection (a window that went away
// between two requests: a game that ends, or makes its window anew) is
// recorded instead of ending the test program through Xlib's default
// handler, which exits, leaving the test's X server and games behind. The
// handler is the process's: one trap at a time, on the test's own thread.
#pragma once

struct _XDisplay;

class XErrorTrap {
public:
    // Sends what the connection holds first, so that an earlier request's
    // error is not taken for one of the trap's.
    explicit XErrorTrap(_XDisplay* display);
    // Puts the previous handler back.
    ~XErrorTrap();

    XErrorTrap(const XErrorTrap&) = delete;
    XErrorTrap& operator=(const XErrorTrap&) = delete;

    // Whether a request made since the trap was set failed (waits for the
    // server's answers first).
    bool failed();

private:
    _XDisplay* m_pDisplay;
    void* m_previous; // the XErrorHandler to put back
};
