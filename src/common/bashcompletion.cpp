/*
 * Builds the text of a bash completion script from a list of command-line options. One pass over
 * the options gathers the dashed names to offer and, for options that take an argument, the case
 * arms that answer when such an option is the previous word. A closing template then wraps both in
 * a shell function and registers it for the program. Nothing is run or written here; the caller
 * gets the script as a string.
 */
#include "common/bashcompletion.h"

namespace {

// One letter takes one dash, anything longer takes two: h gives -h, help gives --help.
QString dashed(const QString& name)
{
    return (name.size() == 1 ? QStringLiteral("-") : QStringLiteral("--")) + name;
}

QStringList dashedNames(const QCommandLineOption& option)
{
    QStringList names;
    for (const QString& name : option.names())
        names.append(dashed(name));
    return names;
}

// Makes a single shell word of the list. A quote inside it closes the quoted part, adds an escaped
// quote and opens a new part, so it's becomes 'it'\''s'.
QString singleQuoted(const QStringList& words)
{
    QString joined = words.join(u' ');
    joined.replace(u'\'', QStringLiteral("'\\''"));
    return u'\'' + joined + u'\'';
}

// Matches on any of the option's names, so an entry may use the short or the long one. The result
// points into values and is null when no entry fits.
const CompletedValues* valuesOf(const QCommandLineOption& option,
                                const QList<CompletedValues>& values)
{
    for (const CompletedValues& entry : values) {
        if (option.names().contains(entry.option))
            return &entry;
    }
    return nullptr;
}

} // namespace

QString bashCompletionScript(const QString& program, const QList<QCommandLineOption>& options,
                             const QList<CompletedValues>& values)
{
    // Characters other than letters and digits become underscores: torvane-search gives
    // _torvane_search.
    QString function = u'_' + program;
    for (QChar& c : function) {
        if (!c.isLetterOrNumber())
            c = u'_';
    }

    QStringList offered;
    QString valueCases;
    QStringList withFreeArgument;
    for (const QCommandLineOption& option : options) {
        if (option.flags() & QCommandLineOption::HiddenFromHelp)
            continue;
        const QStringList names = dashedNames(option);
        offered += names;
        if (option.valueName().isEmpty())
            continue;
        const CompletedValues* entry = valuesOf(option, values);
        if (!entry) {
            // Options whose argument has no listed values share one arm, written after the loop.
            withFreeArgument += names;
            continue;
        }
        valueCases += QStringLiteral("        %1)\n").arg(names.join(u'|'));
        // In a comma list only the text after the last comma is matched, and -P puts the rest back
        // in front: for a,b,c the head is a,b, and c is completed.
        if (entry->commaList) {
            valueCases += QStringLiteral("            local head=\n"
                                         "            [[ $cur == *,* ]] && head=${cur%,*},\n"
                                         "            COMPREPLY=($(compgen -P \"$head\" -W %1 -- "
                                         "\"${cur##*,}\"))\n")
                              .arg(singleQuoted(entry->values));
        } else {
            valueCases += QStringLiteral("            COMPREPLY=($(compgen -W %1 -- \"$cur\"))\n")
                              .arg(singleQuoted(entry->values));
        }
        valueCases += QStringLiteral("            return\n"
                                     "            ;;\n");
    }
    // Without this check an empty list would write an arm with no pattern, which bash rejects as a
    // syntax error.
    if (!withFreeArgument.isEmpty()) {
        // Free text or dates: nothing to offer, and no file names either.
        valueCases += QStringLiteral("        %1)\n"
                                     "            return\n"
                                     "            ;;\n")
                          .arg(withFreeArgument.join(u'|'));
    }

    // This form of arg() fills all markers in one pass, so a percent sign in the inserted text is
    // left alone. For --opt=x bash passes --opt, = and x as separate words, so prev is taken from
    // two words back and reaches the same arm as --opt x.
    return QStringLiteral("# bash completion for %1, written from its option list at build time\n"
                          "\n"
                          "%2()\n"
                          "{\n"
                          "    local cur=${COMP_WORDS[COMP_CWORD]} prev=\n"
                          "    ((COMP_CWORD > 0)) && prev=${COMP_WORDS[COMP_CWORD - 1]}\n"
                          "    # bash splits --option=value at the '='.\n"
                          "    if [[ $cur == = ]]; then\n"
                          "        cur=\n"
                          "    elif [[ $prev == = ]] && ((COMP_CWORD > 1)); then\n"
                          "        prev=${COMP_WORDS[COMP_CWORD - 2]}\n"
                          "    fi\n"
                          "    local i\n"
                          "    for ((i = 1; i < COMP_CWORD; i++)); do\n"
                          "        [[ ${COMP_WORDS[i]} == -- ]] && return\n"
                          "    done\n"
                          "    case $prev in\n"
                          "%3"
                          "    esac\n"
                          "    if [[ $cur == -* ]]; then\n"
                          "        COMPREPLY=($(compgen -W %4 -- \"$cur\"))\n"
                          "    fi\n"
                          "}\n"
                          "complete -F %2 %1\n")
        .arg(program, function, valueCases, singleQuoted(offered));
}
