#pragma once

#include <QByteArray>
#include <QFile>
#include <QtGlobal>

#include <sys/resource.h>

// Tests of running out of memory: the address space is lowered until the
// code under test runs out.

inline qint64 addressSpaceInUse()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmSize:"))
            return line.mid(7).trimmed().split(' ').value(0).toLongLong() * 1024;
    }
    return -1;
}

// Lowers the address space this process may take to what it holds now plus
// headroom, for as long as the object lives.
class AddressSpaceLimit
{
public:
    explicit AddressSpaceLimit(qint64 headroom)
    {
        getrlimit(RLIMIT_AS, &m_before);
        const rlimit lowered{rlim_t(addressSpaceInUse() + headroom), m_before.rlim_max};
        m_set = addressSpaceInUse() > 0 && setrlimit(RLIMIT_AS, &lowered) == 0;
    }
    ~AddressSpaceLimit() { setrlimit(RLIMIT_AS, &m_before); }
    bool isSet() const { return m_set; }

private:
    rlimit m_before{};
    bool m_set = false;
};

// The address sanitizer reserves its own memory and reports running out as a
// fault of its own: such tests are skipped under it.
inline bool builtWithAddressSanitizer()
{
#if defined(__SANITIZE_ADDRESS__)
    return true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
    return true;
#endif
#endif
    return false;
}
