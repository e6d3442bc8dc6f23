/*
 * Ties the Options window to a fetcher in a loop: the window's request starts a fetch, the result
 * returns to the window, and sets it then writes make the rule book load again.
 */
#include "app/rulescheck.h"

#include "search/addressrulebook.h"
#include "search/rulebundle.h"
#include "search/ui/optionsform.h"
#include "settings/appglobals.h"
#include "shell/rulesfetch.h"

void showRuleBookIn(TOptionsForm* form)
{
    // Read anew each time: the user may have added or changed a file meanwhile.
    form->setRuleBook(AddressRuleBook::load(addressRulesFolder(SoftIniFile)));
}

// Call once per form: a second call would add another fetcher, and each request would start both.
void connectRulesCheck(TOptionsForm* form, const QString& address,
                       std::chrono::milliseconds timeout,
                       const std::optional<QByteArray>& trustedPem)
{
    auto* fetcher = new RulesFetcher(address, timeout, kMaxRuleBundleSize, trustedPem, form);
    QObject::connect(form, &TOptionsForm::newRulesRequested, fetcher, &RulesFetcher::start);
    QObject::connect(fetcher, &RulesFetcher::finished, form, &TOptionsForm::takeFetchedRules);
    QObject::connect(form, &TOptionsForm::ruleSetsWritten, form, [form] { showRuleBookIn(form); });
}
