#include "shell/versioncheck.h"

void CheckVersion() {}
