// A stand-in browser for the tests: appends its arguments, one per line and
// a separator line after them, to the file named by TORVANE_FAKE_BROWSER_LOG.
// One write per launch, so launches running at once never mix their lines.

#include <cstdlib>
#include <string>

#include <fcntl.h>
#include <unistd.h>

int main(int argc, char* argv[])
{
    const char* log = std::getenv("TORVANE_FAKE_BROWSER_LOG");
    if (!log)
        return 2;
    std::string record;
    for (int i = 1; i < argc; ++i)
        record.append(argv[i]).append("\n");
    record.append("--end of launch--\n");
    const int fd = ::open(log, O_WRONLY | O_APPEND | O_CREAT, 0600);
    if (fd < 0)
        return 3;
    const bool written = ::write(fd, record.data(), record.size()) == ssize_t(record.size());
    ::close(fd);
    return written ? 0 : 4;
}
