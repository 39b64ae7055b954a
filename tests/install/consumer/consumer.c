/* A C host of an installed libmovbancario: linked with it, and the library named by its
   package file present. Prints the version the library reports. */
#include <movbancario.h>

#include <stdio.h>
#include <unistd.h>

int main(void) {
    if (access(MOVBANCARIO_LIBRARY, R_OK) != 0) {
        fprintf(stderr, "no library at %s\n", MOVBANCARIO_LIBRARY);
        return 1;
    }
    printf("libmovbancario %s\n", LibVersion());
    return 0;
}
