#include "print/PrintJob.h"
