#pragma once

// How the window's pixels reach an X server, chosen before the application
// object is made (Qt reads it when it connects).
//
// Qt's X11 backing store hands its pixels over in shared memory (MIT-SHM)
// where it can. Before it paints into an area that the X server may still be
// reading from, it waits for the server to answer a request: a round trip,
// and a wake-up of Qt's event-reading thread, each time. A frame repaints the
// same few small areas that the last one sent, so that wait comes at every
// frame and costs more than the frame's own drawing. Sent inside the
// requests instead, the pixels are the server's as soon as they are written
// to the socket, and nothing is waited for. A frame sends only what it
// changed, a few tens of kilobytes even at 400 %. The whole window (about
// 7 MB at 400 %) goes only at a zoom step or when it is uncovered, and there
// shared memory is faster: on an idle Xvfb a step from 300 to 400 % took
// 21-23 ms this way and 11-13 ms in shared memory. The frames weigh more
// than the steps a user takes now and then: at a 200 ms pause a frame took
// 0.91-1.06 times the CPU of a bare dialog counting in one label this way,
// 1.15-1.44 times in shared memory.
//
// A user's own QT_XCB_NO_MITSHM is left as it is.
void SendWindowPixelsInRequests();
