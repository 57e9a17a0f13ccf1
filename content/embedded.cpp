// Makes the pictures and layouts linked into the program readable as
// :/pictures/... and :/layouts/....
#include <QResource>

extern "C" const unsigned char byeolmuri_resource_data[];

namespace {
const bool registered = QResource::registerResource(byeolmuri_resource_data);
}
