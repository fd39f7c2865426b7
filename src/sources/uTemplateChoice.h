#pragma once

#include <QString>

class TPedigreeDBSource;

/** What the number form of a new family answers. */
struct TTemplateChoice
{
    /** 1 a number was given, 6 a template was chosen, 2 the form was cancelled. */
    int modalResult = 2;
    /** The number in the form's box. */
    QString pedNum;
    /** "Template_" and the chosen template's name; empty when none was chosen. */
    QString templateName;
    /** Whether the family is to be taken with the questionnaire. */
    bool useQ = false;
};

/**
 * The number form of a new family: a number (the proposal shown), or a template family to copy,
 * and whether the questionnaire is to be used. The sources' forms put the real form in place
 * while the library is open (`TScopedInstance<ITemplateForm>`); tests put their own or script
 * the real one.
 */
class ITemplateForm
{
public:
    virtual ~ITemplateForm();
    /**
     * Shows the form modally with `pedNum` in the number box and the templates of `database`
     * to choose from; a new form each time.
     */
    virtual TTemplateChoice choose(TPedigreeDBSource &database, const QString &pedNum) = 0;
};

/** The installed number form, else a stand-in that answers as if it was cancelled. */
ITemplateForm &templateForm();
