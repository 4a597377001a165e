// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "Settings.h"

#include <QString>
#include <QUrl>

// Every address on the maker's web site is built here, so that each treats ServiceURL alike:
// the base names a folder whether it was typed with its closing slash, with several, or without.

// A page under the service's base URL; an empty page is the base itself. Empty when no service
// is set, so that nothing is sent to a host the user did not choose.
QUrl ServicePageUrl(const QString& serviceUrl, const QString& page);

// A page of the maker's web site: under ServiceURL when the service is set, else under the
// product's web address. An empty page is the site's root.
QUrl VendorPageUrl(const QString& serviceUrl, const QString& page);

// The command script the channel posts to: "/mj82/tallybird8.php" under the service.
QUrl CommandScriptUrl(const QString& serviceUrl);

// The online probe's page: ProbeURL when it is set, else the service's root.
QUrl ProbePageUrl(const SettingsRecord& settings);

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
