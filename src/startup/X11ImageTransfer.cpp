#include "X11ImageTransfer.h"

#include <QByteArray>
#include <QtGlobal>

namespace {

// Qt's xcb platform leaves MIT-SHM out while this is set, to any value.
constexpr char NoSharedMemory[] = "QT_XCB_NO_MITSHM";

} // namespace

void SendWindowPixelsInRequests()
{
    if (!qEnvironmentVariableIsSet(NoSharedMemory))
        qputenv(NoSharedMemory, QByteArrayLiteral("1"));
}
