#pragma once

// Asks the maker's server for the newest version and announces a newer one.
// Returns at once; the answer arrives later. Every failure is silent.
void CheckVersion();
