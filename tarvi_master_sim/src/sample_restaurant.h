#pragma once
// The restaurant a fresh master starts with, and the files an installer may give it instead.

#include "kitchen_book.h"

#include <QString>
#include <boost/json/object.hpp>

/// "Le Comptoir de Tarvi": a menu across every station, and tickets in every state.
boost::json::object sampleRestaurant();
/// A snapshot-shaped JSON document from a file. Throws std::runtime_error with a message a
/// person can act on.
boost::json::object restaurantFromFile(const QString& path);
/// Small pictures for three of the sample products.
QList<MediaFile> sampleMedia();
/// Every regular file of a folder (not its subfolders), served under its own name.
QList<MediaFile> mediaFromDirectory(const QString& path);
/// A solid-colour PNG picture.
QByteArray solidPng(int width, int height, quint32 rgb);
