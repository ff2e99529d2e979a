#pragma once

#include <QString>
#include <QStringList>

namespace qv {

// The addresses of the feedback and crash mails, handed in by the application and provided at
// the root.
struct FeedbackData
{
    QString sender; // the no-reply address the mails come from
    QString recipient; // the one main recipient
    QStringList copyRecipients; // the copy recipients, in this order
};

} // namespace qv
