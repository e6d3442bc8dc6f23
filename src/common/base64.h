#pragma once

#include <QByteArray>
#include <QString>

// Standard Base64 (RFC 4648 alphabet, with "=" padding, no line breaks).
QString EncodeBase64(const QByteArray& Input);
