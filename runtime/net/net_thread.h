// The threads of the network transports and the locks they share with the machine's thread:
// POSIX threads and mutexes behind a few plain functions.
#pragma once
#include <pthread.h>

struct GBNetThread {
    pthread_t thread;
    bool started;
};

// Starts the thread; on failure logs "[tag] pthread_create failed: <reason>" and answers false.
bool gb_net_thread_start(GBNetThread* thread, const char* tag, void* (*body)(void*));
// Waits for a started thread to end; nothing for one that never started.
void gb_net_thread_join(GBNetThread* thread);

struct GBNetMutex {
    pthread_mutex_t mutex;
};
#define GB_NET_MUTEX_INIT {PTHREAD_MUTEX_INITIALIZER}

void gb_net_lock(GBNetMutex* mutex);
void gb_net_unlock(GBNetMutex* mutex);
