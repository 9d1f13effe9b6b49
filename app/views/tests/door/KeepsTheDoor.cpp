// Compiled as view code by house.view_door: what a view may do with its ViewContext. It
// must compile, so that the refusals beside it are refusals of what they try, not of a
// broken command line.
#include "app/document/SessionStatus.h"
#include "app/views/ViewContext.h"
#include "app/views/editing/EditFailure.h"

namespace Tessery {

bool keepsTheDoor(const ViewContext& context) {
    const DocumentEdits edits = context.edits();
    // A door outlives its room safely: kept, it does nothing once the worker has gone.
    auto indexing = edits.indexing();
    [[maybe_unused]] const auto scanned = indexing.scanMetadata();
    const bool failed =
        tellEditFailure(edits.updatePatternText(1, QStringLiteral("{Filename}")), context.presenter, nullptr,
                        QStringLiteral("The pattern could not be changed."), {});
    [[maybe_unused]] const auto indexed = edits.indexing().indexCaptureFolder();
    return failed || edits.status()->navigation().kind == ContentViewSelection::Kind::shot;
}

} // namespace Tessery
