#include "app/appglobals.h"
#include "app/application.h"
#include <cstdlib>
int main(int argc, char* argv[])
{
    return RunTorvane(argc, argv, [] { if (getenv("NONET")) VersionURL = QString(); else VersionURL = QStringLiteral("https://127.0.0.1:9/version.php"); }, true);
}
