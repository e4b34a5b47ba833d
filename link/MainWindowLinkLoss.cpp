#include "app/MainWindow.h"

#include "link/UnconfirmedEdits.h"

// Runs on every connect and loss notice, before the new kind's connect
// sequence reads the records again. A dropped link empties its queue, so an
// edit the device has not confirmed is gone with it; the user is told, or
// the controls going back to the device's values after the reconnect would
// be the only sign.
void MainWindow::SayEditLostWithLink(ConnectionKind before, ConnectionKind kind, const LinkStates& links)
{
    if (before != ConnectionKind::None && !KindLinkUp(before, links)) {
        EditedRecords edited;
        edited.parameters = !SameRecord(Kvparam, KvparamShadow);
        edited.information = !SameRecord(Kvinfo, KvinfoShadow);
        edited.network = !SameRecord(Netconf, NetconfShadow);
        if (EditLostWithLink(before, edited, unconfirmedEdits))
            ShowDebugInformation(tr("Connection lost, changes not stored") + ".");
    }
    // Whatever is still out on another link is no longer heard.
    if (RouteFor(kind) != RouteFor(before))
        unconfirmedEdits.Forget();
}
