// tovelin: updates the firmware of one mouse model through libselvrin.so.
#include "tovelin/TovelinApp.h"

int main() {
    tovelin::CTovelinApp app;
    return app.InitInstance();
}
