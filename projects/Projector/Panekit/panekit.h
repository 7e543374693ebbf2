/* The window framework's module object, thePanekit: built when the library loads and alive
 * for the whole process. Programs that use the framework call init() once. The UI thread. */
#ifndef PANEKIT_PANEKIT_H
#define PANEKIT_PANEKIT_H

class Panekit {
public:
    Panekit();
    virtual ~Panekit();

    Panekit(const Panekit&) = delete;
    Panekit& operator=(const Panekit&) = delete;

    /* Returns true; the framework needs no set-up of its own. */
    bool init();
    /* Take no action; kept for the programs that call them. */
    void refreshWindows();
    void destroyWindows();
    void shutdown();
};

extern Panekit thePanekit;

#endif
