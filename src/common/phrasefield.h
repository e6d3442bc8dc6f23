#pragma once

// The main window's two phrase fields, as the saved searches know them: the
// field that asked for a saved phrase is the one that gets it back.
enum class PhraseField
{
    Search, // the search phrase, Search1Edit
    Site    // the website or second phrase, Search2Edit
};
