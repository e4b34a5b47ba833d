// Compiles both generated forms once inside the library, so a form that no
// longer matches its widget classes fails here rather than in a dependant.
#include "forms/Forms.h"
