#pragma once
// The error classes the game raises. Every one carries the message that the
// standard error box shows as it stands.

#include <QString>
#include <stdexcept>

class Exception : public std::runtime_error {
public:
    explicit Exception(const QString& message)
        : std::runtime_error(message.toStdString()), FMessage(message) {}
    const QString& Message() const { return FMessage; }

private:
    QString FMessage;
};

// An internal consistency check failed ("GetMask", "FBoxBitmap is empry").
class EAssertionFailed : public Exception { using Exception::Exception; };
// An index outside its range ("PopupBlock").
class ERangeError : public Exception { using Exception::Exception; };
// A registry value could not be read as the type asked for.
class ERegistryException : public Exception { using Exception::Exception; };
// A picture could not be read or drawn.
class EInvalidGraphic : public Exception { using Exception::Exception; };
// The music device refused a command.
class EMCIDeviceError : public Exception { using Exception::Exception; };

// The message of any error, as the error box shows it.
inline QString ErrorMessage(const std::exception& e)
{
    if (auto* ours = dynamic_cast<const Exception*>(&e))
        return ours->Message();
    return QString::fromLocal8Bit(e.what());
}
