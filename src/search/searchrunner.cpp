#include "search/searchrunner.h"

#include "common/messages.h"
#include "common/shellopen.h"

void RunSearch(const SearchRequest& request, QDate today)
{
    const SearchAddresses result = ComposeSearchAddresses(request, today);
    if (result.phraseMissing) {
        ShowWarningMessage(kEnterPhraseWarning);
        return;
    }
    for (const QString& curl : result.addresses)
        ShowWebpage(curl);
    if (result.addresses.isEmpty())
        ShowWarningMessage(kSelectPostTypeWarning);
}
