#pragma once

#include <QString>

// Why a scale's definition was refused, as a value: what kind of problem, the field it is in
// (a path such as "items[3].options[2].value", counted from 1, or the FHIR item's linkId) and
// what was found there. The screens and the command line word it (ui/ScaleDefinitionText); this
// layer holds no user texts.
struct DefinitionProblem
{
    enum class Kind
    {
        None,
        Unreadable,      // the file could not be read (detail: the system's words)
        NotRegularFile,  // a folder, a pipe or a device
        TooLarge,        // more bytes than a definition may have
        NotUtf8,         // bytes that are not UTF-8 (detail: the offset)
        NotJson,         // not JSON (detail: the parser's words and offset)
        TooDeep,         // nested deeper than a definition is
        NotAScale,       // neither our format nor a FHIR Questionnaire
        Missing,         // a required field is absent or empty
        WrongType,       // a field of the wrong kind (text for a number, …)
        NotWholeNumber,  // a value that is not a whole number in its range
        Invalid,         // a text that breaks its rule (an id with blanks, a bad condition, …)
        TooLong,         // a text longer than its field allows
        Unknown,         // a field our format does not have
        Duplicate,       // an id, linkId or option code given twice
        TooMany,         // more items or options than allowed
        TooFew,          // fewer items or options than needed
        BandsOverlap,    // a band starts before the previous one ends
        BandsGap,        // scores between two bands, or before the first or after the last
        NoSuchItem,      // an alert names an item the scale does not have
        Unscorable,      // a FHIR item that cannot be scored (free text, a date, enableWhen, …)
        ChecksumDiffers, // the checksum given is not the definition's
        VersionTaken,    // this id and version are installed with other content
        BuiltIn          // the id of the built-in scale with other content
    };

    Kind kind = Kind::None;
    QString field;
    QString detail;

    static DefinitionProblem none() { return {}; }
    static DefinitionProblem of(Kind kind, const QString& field, const QString& detail = {})
    {
        return {kind, field, detail};
    }
    bool failed() const { return kind != Kind::None; }
    explicit operator bool() const { return failed(); }
};
