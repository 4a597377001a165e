// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "Settings.h"

#include <QString>
#include <QUrl>

// A page of the maker's web site: under ServiceURL when the service is set, else under the
// product's web address. An empty page is the site's root.
QUrl VendorPageUrl(const QString& serviceUrl, const QString& page);

// A new message to the address, with the program and its version as the subject. The address
// is a path, not parsed text, so a "?" or "&" in it cannot add headers or recipients.
QUrl SupportMailUrl(const QString& address);

// Where the about window's links lead.
struct AboutLinks {
    QUrl Credits;
    QUrl Reviewers;
    QUrl WebSite;
    QUrl SupportMail;
};
AboutLinks AboutLinksFor(const SettingsRecord& settings);
