// The floor for torvane-search: a Qt Core program that makes an application
// object, as every Qt program does, and prints eight lines.

#include <QCoreApplication>

#include <cstdio>

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    for (int i = 0; i < 8; ++i)
        std::puts("https://www.facebook.com/search/top/?q=free+shipping");
    return 0;
}
