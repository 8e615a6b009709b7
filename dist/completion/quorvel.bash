# bash completion for quorvel                              -*- shell-script -*-
# Needs nothing but bash itself, so it also works sourced by hand without the
# bash-completion package.

# A comma-separated list: the candidates for its last element, after the
# elements already typed.
_quorvel_list()
{
    local cur=$1 head=
    shift
    [[ $cur == *,* ]] && head=${cur%,*},
    COMPREPLY=($(compgen -W "$*" -P "$head" -- "${cur##*,}"))
}

_quorvel_pids()
{
    local pids=(/proc/[0-9]*)
    printf '%s\n' "${pids[@]#/proc/}"
}

_quorvel()
{
    local cur=${COMP_WORDS[COMP_CWORD]} prev= option
    ((COMP_CWORD > 0)) && prev=${COMP_WORDS[COMP_CWORD - 1]}
    # bash splits "--theme=nord" into "--theme", "=" and "nord".
    if [[ $cur == = ]]; then
        option=$prev cur=
    elif [[ $prev == = ]] && ((COMP_CWORD > 1)); then
        option=${COMP_WORDS[COMP_CWORD - 2]}
    else
        option=$prev
    fi

    case $option in
        --theme)
            # A bare --theme lists the themes: an option may follow it.
            if [[ $cur != -* ]]; then
                COMPREPLY=($(compgen -W "github-dark one-dark dracula monokai
                    tokyo-night catppuccin-mocha nord solarized-dark
                    gruvbox-dark github-light catppuccin-latte
                    solarized-light" -- "$cur"))
                return
            fi ;;
        --render-mode)
            COMPREPLY=($(compgen -W "immediate dirty retained" -- "$cur"))
            return ;;
        --format)
            COMPREPLY=($(compgen -W "table json ndjson prom" -- "$cur"))
            return ;;
        --sort)
            COMPREPLY=($(compgen -W "fds percent pid name growth rate eta" -- "$cur"))
            return ;;
        --group-by)
            COMPREPLY=($(compgen -W "user comm cgroup" -- "$cur"))
            return ;;
        --screenshot | --logging | --textfile)
            compopt -o filenames 2>/dev/null
            local IFS=$'\n'
            COMPREPLY=($(compgen -f -- "$cur"))
            return ;;
        --proc-root)
            compopt -o filenames 2>/dev/null
            local IFS=$'\n'
            COMPREPLY=($(compgen -d -- "$cur"))
            return ;;
        --fds | --trace)
            COMPREPLY=($(compgen -W "$(_quorvel_pids)" -- "$cur"))
            return ;;
        -p)
            _quorvel_list "$cur" "$(_quorvel_pids)"
            return ;;
        -u)
            _quorvel_list "$cur" "$(compgen -u)"
            return ;;
        -o | --output)
            _quorvel_list "$cur" "pid comm fds limit hard percent trend user cmdline exe unit gdi userobj growth rate eta"
            return ;;
        -n | --top | -c | --cmdline | --watch | --count | --warn | --crit | --geometry | --interval | --for | --listen | --eta-warn | --eta-crit)
            return ;;
    esac

    # Everything after "--logic run" goes to the scanner, which has no
    # window; "mock" and "selftest" take nothing.
    local i scan="-n --top --trend --selftest -p -u -c --sort --types --fds
        --watch --count --group-by --format --textfile --check --warn --crit --handles
        --trace --for --proc-root --listen --eta-warn --eta-crit --diff
        -o --output --cmdline --summary --deleted -h --help --version --verbose --quiet --logging --interval"
    for ((i = 1; i < COMP_CWORD; i++)); do
        [[ ${COMP_WORDS[i]} == --logic ]] || continue
        if ((COMP_CWORD == i + 1)); then
            COMPREPLY=($(compgen -W "mock selftest run" -- "$cur"))
        elif [[ ${COMP_WORDS[i + 1]} == run ]]; then
            COMPREPLY=($(compgen -W "$scan" -- "$cur"))
        fi
        return
    done
    COMPREPLY=($(compgen -W "$scan --logic --theme --geometry --fullscreen
        --screenshot --render-mode --prerender" -- "$cur"))
}
complete -F _quorvel quorvel
