// Signs a built application bundle for publishing: writes the list of its files and the list's
// Ed25519 signature into the bundle's "Contents/_CodeSignature/". The private key stays where
// the publisher keeps it; nothing of it is printed.
//   stelvane-sign-bundle --key PRIVATE.pem BUNDLE
#include "app/update/BundleSignature.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFile>

#include <openssl/pem.h>

#include <cstdio>
#include <memory>

namespace {

int fail(const QString& message)
{
    std::fprintf(stderr, "stelvane-sign-bundle: %s\n", qPrintable(message));
    return 1;
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Writes the signed file list of an application bundle."));
    parser.addHelpOption();
    parser.addOption({QStringLiteral("key"), QStringLiteral("The Ed25519 private key, PEM."), QStringLiteral("file")});
    parser.addPositionalArgument(QStringLiteral("bundle"), QStringLiteral("The Stelvane.app folder."));
    parser.process(app);
    const QStringList bundles = parser.positionalArguments();
    if (!parser.isSet(QStringLiteral("key")) || bundles.size() != 1) {
        std::fputs(qPrintable(parser.helpText()), stderr);
        return 2;
    }

    const QByteArray keyPath = QFile::encodeName(parser.value(QStringLiteral("key")));
    const std::unique_ptr<BIO, decltype(&BIO_free)> keyFile(BIO_new_file(keyPath.constData(), "r"), BIO_free);
    if (!keyFile) {
        return fail(QStringLiteral("cannot read the key file"));
    }
    const std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)> key(
        PEM_read_bio_PrivateKey(keyFile.get(), nullptr, nullptr, nullptr), EVP_PKEY_free);
    if (!key) {
        return fail(QStringLiteral("the key file holds no private key"));
    }

    const auto requirement = stelvane::BundleSignature::builtInRequirement();
    if (const auto signedBundle = stelvane::BundleSignature::sign(
            bundles.front(), key.get(), requirement.teamIdentifier, requirement.bundleIdentifier);
        !signedBundle) {
        return fail(signedBundle.error());
    }
    return 0;
}
