/*
 * Chooses the join by the window's size option and runs it inside one Procedure tagged for this
 * join, which both kinds of join use for their steps.
 */
#include "join/JoinImages.h"

#include "app/ErrorTags.h"
#include "app/Procedure.h"
#include "join/FullSizedJoin.h"
#include "join/JoinControls.h"
#include "join/ReducedSizeJoin.h"

JoinImages::JoinImages(JoinControls& controls, ErrorReporter& errors, Clock& clock)
    : m_controls(controls), m_errors(errors), m_clock(clock) {}

QStringList JoinImages::run(const QString& outFile, bool vertical) {
    Procedure procedure(m_errors, QString::fromLatin1(ErrorTags::kJoinImages));
    // The size choice is read once, reduced-size first.
    if (procedure.test(100, [&] { return m_controls.reducedSizeSelected(); }))
        return ReducedSizeJoin(procedure, m_controls).run(outFile, vertical);
    if (procedure.test(272, [&] { return m_controls.fullSizedSelected(); }))
        return FullSizedJoin(procedure, m_controls, m_clock).run(outFile);
    // With neither option selected, no join runs and no result is listed.
    return {};
}
