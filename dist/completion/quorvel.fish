# fish completion for quorvel

# Where the word being completed stands: "window" before --logic, "command"
# right after it, "scan" after "--logic run", "none" after its other commands.
function __quorvel_place
    set -l words (commandline -opc)
    set -l i (contains -i -- --logic $words)
    or begin
        echo window
        return
    end
    set -l next (math $i + 1)
    if test (count $words) -lt $next
        echo command
    else if test "$words[$next]" = run
        echo scan
    else
        echo none
    end
end

function __quorvel_at
    contains -- (__quorvel_place) $argv
end

complete -c quorvel -f

set -l window '__quorvel_at window'
set -l scan '__quorvel_at window scan'

# The scanner's options, before "--logic run" and after it.
complete -c quorvel -n $scan -s n -x -d 'Show the top N rows'
complete -c quorvel -n $scan -l top -x -d 'Show the top N rows'
complete -c quorvel -n $scan -l trend -d 'Compare every count with the previous run'
complete -c quorvel -n $scan -l selftest -d 'Scan, rewrite the trend cache and say so'
complete -c quorvel -n $scan -s p -x -a '(__fish_complete_list , __fish_complete_pids)' -d 'Only these processes'
complete -c quorvel -n $scan -s u -x -a '(__fish_complete_list , __fish_complete_users)' -d 'Only the processes of these users'
complete -c quorvel -n $scan -s c -x -d 'Only command names matching an extended regular expression'
complete -c quorvel -n $scan -l cmdline -x -d 'Only command lines matching an extended regular expression'
complete -c quorvel -n $scan -s o -l output -x -a '(__fish_complete_list , "printf \'%s\\n\' pid comm fds limit hard percent trend user cmdline exe unit gdi userobj growth rate eta")' -d 'The columns of the table'
complete -c quorvel -n $scan -l sort -x -a 'fds percent pid name growth rate eta' -d 'Rank by'
complete -c quorvel -n $scan -l types -d 'Break every row down by kind of descriptor'
complete -c quorvel -n $scan -l fds -x -a '(__fish_complete_pids)' -d 'List the descriptors of one process'
complete -c quorvel -n $scan -l summary -d 'With --fds: one line per distinct target'
complete -c quorvel -n $scan -l deleted -d 'The descriptors of deleted files and their total'
complete -c quorvel -n $scan -l watch -x -d 'Repeat the scan every SECONDS'
complete -c quorvel -n $scan -l count -x -d 'Stop watching after K reports'
complete -c quorvel -n $scan -l group-by -x -a 'user comm cgroup' -d 'One line per group of processes'
complete -c quorvel -n $scan -l format -x -a 'table json ndjson prom' -d 'Output format'
complete -c quorvel -n $scan -l textfile -r -F -d 'Write the Prometheus text to a file, atomically'
complete -c quorvel -n $scan -l check -d 'Answer as a monitoring plugin'
complete -c quorvel -n $scan -l warn -x -d 'Per cent of the limit that warns'
complete -c quorvel -n $scan -l crit -x -d 'Per cent of the limit that is critical'
complete -c quorvel -n $scan -l handles -d 'Rank by open handles (Windows)'
complete -c quorvel -n $scan -l trace -x -a '(__fish_complete_pids)' -d 'Name the code whose descriptors stay open'
complete -c quorvel -n $scan -l for -x -d 'Trace for SECONDS'
complete -c quorvel -n $scan -l proc-root -x -a '(__fish_complete_directories)' -d 'Scan the process table mounted there'
complete -c quorvel -n $scan -l listen -x -d 'Serve the Prometheus text over HTTP'
complete -c quorvel -n $scan -l eta-warn -x -d 'Warn when the limit is this near at the present rate'
complete -c quorvel -n $scan -l diff -d 'With --fds, what was opened and closed since the last look'
complete -c quorvel -n $scan -l eta-crit -x -d 'Critical when the limit is this near at the present rate'
complete -c quorvel -n $scan -s h -l help -d 'Show the help and exit'
complete -c quorvel -n $scan -l version -d 'Print the version and exit'
complete -c quorvel -n $scan -l verbose -d 'Say more on standard error'
complete -c quorvel -n $scan -l quiet -d 'Say less on standard error'
complete -c quorvel -n $scan -l logging -r -F -d 'CSV log of the allocated file handles'
complete -c quorvel -n $scan -l interval -x -d 'Seconds between log samples'

# Only before "--logic": the window's options and the hidden commands.
complete -c quorvel -n $window -l theme -x -d 'Colour theme of the window' -a 'github-dark one-dark dracula monokai tokyo-night catppuccin-mocha nord solarized-dark gruvbox-dark github-light catppuccin-latte solarized-light'
complete -c quorvel -n $window -l geometry -x -d 'Window size, WxH'
complete -c quorvel -n $window -l fullscreen -d 'Cover the display'
complete -c quorvel -n $window -l screenshot -r -F -d 'Write the window to a PNG file, then exit'
complete -c quorvel -n $window -l render-mode -x -a 'immediate dirty retained' -d 'How the window repaints'
complete -c quorvel -n $window -l prerender -d 'Retained mode with warm caches from the first frame'
complete -c quorvel -n $window -l logic -d 'Hidden commands for scripts and tests'
complete -c quorvel -n '__quorvel_at command' -x -a mock -d 'Print the example ranking'
complete -c quorvel -n '__quorvel_at command' -x -a selftest -d 'The same as --selftest'
complete -c quorvel -n '__quorvel_at command' -x -a run -d 'The scanner with the arguments that follow'
